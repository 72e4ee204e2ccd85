import QtQuick
import Nolta

// The title and, below it, the artist (the album when there is no artist), each on one line cut at its end.
Column {
    id: column

    required property NowPlayingFacade nowPlaying

    spacing: MusicStyle.titleSpacing

    CrossFadeText {
        objectName: "titleText"
        width: column.width
        text: column.nowPlaying.title
        font.pixelSize: MusicStyle.titleFontSize
        font.weight: Font.DemiBold
        font.letterSpacing: MusicStyle.titleLetterSpacing
        color: "white"
    }
    CrossFadeText {
        objectName: "subtitleText"
        width: column.width
        text: column.nowPlaying.artist !== "" ? column.nowPlaying.artist : column.nowPlaying.album
        font.pixelSize: MusicStyle.subtitleFontSize
        font.weight: Font.Medium
        color: Qt.rgba(1, 1, 1, MusicStyle.subtitleOpacity)
    }
}
