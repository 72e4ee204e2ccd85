#include "platform/linux/qt/QtCameraFrames.h"
