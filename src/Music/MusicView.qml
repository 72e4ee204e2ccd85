import QtQuick
import QtQuick.Layouts
import Nolta

// The music panel of the opened notch: the cover, title and artist, the scrub bar and the transport
// controls while a track is known (also paused); the placeholder while nothing plays. Switching rebuilds
// the layout, so its view state starts fresh.
Item {
    id: view

    required property NowPlayingFacade nowPlaying
    readonly property bool showsTrack: nowPlaying.title.length > 0

    Loader {
        anchors.fill: parent
        sourceComponent: view.showsTrack ? musicLayout : emptyLayout
    }

    Component {
        id: musicLayout

        Item {
            objectName: "musicLayout"

            // Loaded by its file's address, not by its type: the cover's shadows and tool tip bring Qt's
            // graphical effects (with a shader compiler of some 8 MiB) and the controls' styles, which a
            // notch that never plays music does not need to load.
            Loader {
                id: artwork
                anchors.verticalCenter: parent.verticalCenter
                Component.onCompleted: setSource(Qt.resolvedUrl("ArtworkView.qml"),
                                                 { nowPlaying: view.nowPlaying, size: MusicStyle.artworkSize })
            }

            ColumnLayout {
                x: artwork.width + MusicStyle.rowSpacing
                y: MusicStyle.columnMargin
                width: parent.width - x
                height: parent.height - 2 * MusicStyle.columnMargin
                spacing: 0

                TrackTitle {
                    Layout.fillWidth: true
                    nowPlaying: view.nowPlaying
                }
                Item {
                    Layout.fillHeight: true
                    Layout.minimumHeight: MusicStyle.titleGap
                }
                ScrubBar {
                    Layout.fillWidth: true
                    nowPlaying: view.nowPlaying
                }
                Item {
                    Layout.fillHeight: true
                    Layout.minimumHeight: MusicStyle.scrubGap
                }
                TransportControls {
                    Layout.alignment: Qt.AlignHCenter
                    nowPlaying: view.nowPlaying
                }
            }
        }
    }

    Component {
        id: emptyLayout

        EmptyMusicView {
            nowPlaying: view.nowPlaying
        }
    }
}
