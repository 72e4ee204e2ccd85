/*
 * These tests feed play and pause activity for named players into a PlayerChoice and check which
 * one it picks. Playing players rank ahead of the others, ordered by when they started; the rest
 * rank by their latest activity. Calls build on each other within a test, so their order is what
 * is being tested.
 */
#include "PlayerChoice.h"

#include <gtest/gtest.h>

using namespace nolta;

namespace {

TEST(PlayerChoice, NoPlayersNoChoice)
{
    PlayerChoice choice;
    EXPECT_EQ(choice.current(), std::nullopt);
    choice.noteActivity("a", true);
    choice.forget("a");
    EXPECT_EQ(choice.current(), std::nullopt);
}

TEST(PlayerChoice, PrefersThePlayerThatMostRecentlyStartedPlaying)
{
    PlayerChoice choice;
    choice.noteActivity("a", true);
    choice.noteActivity("b", false);
    EXPECT_EQ(choice.current(), "a") << "a paused player that changed later does not win over a playing one";

    choice.noteActivity("b", true);
    EXPECT_EQ(choice.current(), "b");
    choice.noteActivity("a", true);  // a new track on a: still playing since before b started
    EXPECT_EQ(choice.current(), "b");

    choice.noteActivity("b", false);
    EXPECT_EQ(choice.current(), "a");
    // Forgetting the playing one falls back to b, which is paused but still known.
    choice.forget("a");
    EXPECT_EQ(choice.current(), "b");
}

TEST(PlayerChoice, WhenNonePlaysTheOneThatChangedLast)
{
    PlayerChoice choice;
    choice.noteActivity("a", true);
    choice.noteActivity("b", true);
    choice.noteActivity("c", false);
    choice.noteActivity("b", false);
    choice.noteActivity("a", false);
    EXPECT_EQ(choice.current(), "a");
    // For a player that is not playing, a repeated report counts as new activity and moves c from
    // last to first.
    choice.noteActivity("c", false);
    EXPECT_EQ(choice.ranking(), (std::vector<std::string>{"c", "a", "b"}));

    choice.noteActivity("b", true);
    EXPECT_EQ(choice.ranking(), (std::vector<std::string>{"b", "c", "a"}));
}

}  // namespace
