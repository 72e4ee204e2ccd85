/*
 * Exercises one-shot change tracking: reads made through get() inside a tracking scope register an
 * observation, and the first real change to one of those properties runs the handler once. A
 * handler that wants more must start a new scope, while peek() reads without registering.
 */
#include "base/Observation.h"

#include <gtest/gtest.h>

#include <string>

using namespace nolta;

namespace {

TEST(Observation, FiresOnceAfterTheChangeForAnyPropertyRead)
{
    Observable<int> a{1};
    Observable<std::string> b{"x"};
    Observable<int> unread{0};
    int fired = 0;
    int seen = 0;
    withObservationTracking([&] { (void)(a.get() + static_cast<int>(b.get().size())); },
                            [&] {
                                ++fired;
                                seen = a.peek();  // the new value is already stored
                            });

    unread.set(5);
    a.set(1);  // equal value: nobody notified
    EXPECT_EQ(fired, 0);

    // This change uses the observation up, so the next two sets find nobody to notify and the
    // value seen stays 2.
    a.set(2);
    b.set("y");
    a.set(3);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(seen, 2);
}

TEST(Observation, ReArmingFromTheHandlerObservesTheNextChange)
{
    Observable<int> value{0};
    Observable<int> other{0};
    std::vector<int> seen;
    // The function refers to itself by reference, so it has to outlive every observation it arms.
    std::function<void()> arm = [&] {
        withObservationTracking([&] { (void)value.get(); (void)other.get(); }, [&] {
            seen.push_back(value.peek());
            arm();
        });
    };
    arm();
    for (int i = 1; i <= 100; ++i) {
        value.set(i);
    }
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.back(), 100);
    // Fired observations do not pile up on the property that never changed.
    EXPECT_LE(other.registrar().observerCount(), 2u);
}

TEST(Observation, ReadsOutsideATrackingScopeRegisterNothing)
{
    Observable<int> value{0};
    (void)value.get();
    EXPECT_EQ(value.registrar().observerCount(), 0u);
}

}  // namespace
