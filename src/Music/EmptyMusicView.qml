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
        width: MusicStyle.artworkSize
        height: MusicStyle.artworkSize
        radius: MusicStyle.artworkRadius
        color: Qt.rgba(1, 1, 1, MusicStyle.emptyPlaceholderOpacity)

        SymbolImage {
            anchors.centerIn: parent
            name: "music.note"
            pointSize: MusicStyle.noteSize
            color: Qt.rgba(1, 1, 1, MusicStyle.emptyNoteOpacity)
        }
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        x: square.width + MusicStyle.rowSpacing
        width: parent.width - x
        spacing: MusicStyle.emptySpacing

        Text {
            objectName: "emptyHeading"
            width: parent.width
            text: "Gerade läuft nichts"
            font.pixelSize: MusicStyle.emptyHeadingFontSize
            font.weight: Font.DemiBold
            color: "white"
            elide: Text.ElideRight
        }
        Text {
            objectName: "emptyHint"
            width: parent.width
            text: "Spiel etwas ab – es erscheint hier."
            font.pixelSize: MusicStyle.emptyHintFontSize
            font.weight: Font.Medium
            color: Qt.rgba(1, 1, 1, MusicStyle.emptyHintOpacity)
            wrapMode: Text.Wrap
        }
        Item {
            width: openButton.implicitWidth
            height: openButton.implicitHeight + MusicStyle.emptyButtonGap

            PillButtonStyle {
                id: openButton
                objectName: "openMusicButton"
                y: MusicStyle.emptyButtonGap
                text: "Musik öffnen"
                Accessible.name: "Musik öffnen"
                onClicked: view.nowPlaying.openMusicApplication()
            }
        }
    }
}
