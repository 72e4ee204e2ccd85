# The system's short activities in the closed notch: the volume, the brightness and the charger (the core).
nolta_core_sources(SystemActivity.cpp SystemDisplay.cpp)
