# The shelf: its store and files (the core), and its views with their bridge: the shelf facade, its tiles,
# their pictures, their names cut in the middle, and the shelf's menu.
nolta_core_sources(ShelfFile.cpp ShelfNames.cpp ShelfStore.cpp)
nolta_views(
  SOURCES MiddleTruncation.cpp NativeShelfMenu.cpp ShelfFacade.cpp ShelfPictures.cpp ShelfTiles.cpp
    MiddleTruncation.h NativeShelfMenu.h QmlShelfMetrics.h ShelfFacade.h ShelfPictures.h ShelfTiles.h
  QML ShelfTile.qml ShelfView.qml
  STYLES ShelfStyle.qml)
