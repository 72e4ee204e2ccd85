# The live activity: the system audio's spectrum and its level meter (the core), and its views: the meter's
# levels for QML and the closed notch's bars painted without Qt Quick.
nolta_core_sources(AudioSpectrum.cpp LevelMeter.cpp SpectrumAnalyzer.cpp TapSupervisor.cpp)
nolta_views(
  SOURCES ClosedNotchPainter.cpp LevelMeterSource.cpp ClosedNotchPainter.h LevelMeterSource.h QmlLevelMeterMetrics.h
  QML LevelMeter.qml LiveActivityView.qml
  STYLES LiveActivityStyle.qml)
