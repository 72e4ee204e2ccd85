/*
 * Checks that the two facades announce a change only when a value really differs, and that a
 * handler of one signal already reads the other new values. The spies are attached before the
 * first write, so their counts cover the whole test. Values are written through the model on some
 * lines and through the facade on others, then read back from the facade or from both.
 */
#include "Music/NowPlayingFacade.h"
#include "Notch/NotchMetrics.h"
#include "Notch/NotchModelFacade.h"
#include "ViewFixture.h"

#include <QSignalSpy>

using namespace nolta;
using namespace nolta::testing;

namespace {

using FacadeMirrorTest = ViewFixture;

TEST_F(FacadeMirrorTest, SignalsGoOutOnlyOnARealChangeAndAfterEveryValueIsRead)
{
    NotchModelFacade notch(model);
    NowPlayingFacade playing(nowPlaying);
    QSignalSpy active(&notch, &NotchModelFacade::liveActivityActiveChanged);
    QSignalSpy closed(&notch, &NotchModelFacade::closedSizeChanged);
    QSignalSpy title(&playing, &NowPlayingFacade::titleChanged);
    QSignalSpy open(&notch, &NotchModelFacade::isOpenChanged);

    // A handler of one signal already reads the other values of the same change.
    QSizeF closedSeenWhenActive;
    QObject::connect(&notch, &NotchModelFacade::liveActivityActiveChanged,
                     [&] { closedSeenWhenActive = notch.closedSize(); });
    nowPlaying->setTitle("Clair de lune");
    EXPECT_EQ(title.count(), 1);
    EXPECT_EQ(playing.title(), QStringLiteral("Clair de lune"));
    EXPECT_EQ(active.count(), 0);
    nowPlaying->setIsPlaying(true);
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    // The 190 × 32 notch grows on both sides by its own height plus the gap. The handler stored
    // this size during the active signal, so the new width was already readable then.
    EXPECT_EQ(closedSeenWhenActive, QSizeF(190 + 2 * (32 + NotchMetrics::liveActivityGap), 32));

    // Equal writes announce nothing; a written property reads back what the model took.
    nowPlaying->setTitle("Clair de lune");
    model->setIsOpen(false);
    EXPECT_EQ(title.count(), 1);
    EXPECT_EQ(open.count(), 0);
    notch.setIsDropTargeted(true);
    EXPECT_TRUE(model->isDropTargeted());
    EXPECT_TRUE(notch.isDropTargeted());

    // The opened size follows the notch's height.
    EXPECT_EQ(notch.openSize(), QSizeF(NotchMetrics::openBodyWidth, 32 + NotchMetrics::openDepth));
    model->setGeometry({{0, 0, 1920, 1080}, {220, 38}, true});
    EXPECT_EQ(notch.openSize(), QSizeF(NotchMetrics::openBodyWidth, 38 + NotchMetrics::openDepth));
}

}  // namespace
