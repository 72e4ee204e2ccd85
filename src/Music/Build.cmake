# The music panel: what plays, its cover and its scrub bar (the core), and its views with their bridge: the
# now-playing facade, the covers' and applications' icons as pictures, the scrub bar's dragging.
nolta_core_sources(AccentColor.cpp ArtworkFetcher.cpp NowPlaying.cpp RelayLine.cpp ScrubBar.cpp)
nolta_views(
  SOURCES AppIconImageProvider.cpp ArtworkImageProvider.cpp NowPlayingFacade.cpp ScrubBarLogic.cpp
    AppIconImageProvider.h ArtworkImageProvider.h NowPlayingFacade.h QmlScrubBarMetrics.h ScrubBarLogic.h
  QML ArtworkView.qml ControlButton.qml CrossFadeText.qml EmptyMusicView.qml MusicView.qml ReplacingSymbol.qml
    ScrubBar.qml SoftShadow.qml TimeText.qml TrackTitle.qml TransportControls.qml
  STYLES MusicStyle.qml)
