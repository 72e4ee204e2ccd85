import QtQuick
import Nolta

// Nothing plays: a placeholder square, an invitation to play something and a button that opens the
// desktop's music application.
Item {
    id: view

    required property NowPlayingFacade nowPlaying

    objectName: "emptyMusicView"

    Rectangle {
        id: square
        objectName: "emptyPlaceholder"
        anchors.verticalCenter: parent.verticalCenter
        width: MusicMetrics.artworkSize
        height: MusicMetrics.artworkSize
        radius: MusicMetrics.artworkRadius
        color: Qt.rgba(1, 1, 1, MusicMetrics.emptyPlaceholderOpacity)

        SymbolImage {
            anchors.centerIn: parent
            name: "music.note"
            pointSize: MusicMetrics.noteSize
            color: Qt.rgba(1, 1, 1, MusicMetrics.emptyNoteOpacity)
        }
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        x: square.width + MusicMetrics.rowSpacing
        width: parent.width - x
        spacing: MusicMetrics.emptySpacing

        Text {
            objectName: "emptyHeading"
            width: parent.width
            text: "Gerade läuft nichts"
            font.pixelSize: MusicMetrics.emptyHeadingFontSize
            font.weight: Font.DemiBold
            color: "white"
            elide: Text.ElideRight
        }
        Text {
            objectName: "emptyHint"
            width: parent.width
            text: "Spiel etwas ab – es erscheint hier."
            font.pixelSize: MusicMetrics.emptyHintFontSize
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, MusicMetrics.emptyHintOpacity)
            wrapMode: Text.Wrap
        }
        Item {
            width: openButton.implicitWidth
            height: openButton.implicitHeight + MusicMetrics.emptyButtonGap

            PillButtonStyle {
                id: openButton
                objectName: "openMusicButton"
                y: MusicMetrics.emptyButtonGap
                text: "Musik öffnen"
                Accessible.name: "Musik öffnen"
                onClicked: view.nowPlaying.openMusicApplication()
            }
        }
    }
}
