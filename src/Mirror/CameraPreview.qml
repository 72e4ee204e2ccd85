import QtQuick
import QtMultimedia

// The camera's picture, one for the whole run: whichever mirror shows takes it into its circle. It fills
// its holder, cropped rather than letter-boxed, and is mirrored about its centre like a real mirror. The
// camera's frames reach its video sink from the composition root.
VideoOutput {
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    fillMode: VideoOutput.PreserveAspectCrop
    transform: Scale {
        xScale: -1
        origin.x: width / 2
    }
}
