#include "platform/linux/GnomeAccessibility.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <cstdlib>

using namespace nolta;

namespace {

// GSettings aborts the whole program for a schema it does not know; Nolta must ask first and answer false.
TEST(GnomeAccessibilityDeathTest, WithoutTheSchemaReduceMotionIsFalseAndNothingAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, whose schema lookup comes first
    EXPECT_EXIT(
        {
            setenv("XDG_DATA_DIRS", "/nonexistent", 1);
            unsetenv("GSETTINGS_SCHEMA_DIR");
            GnomeAccessibility accessibility;
            std::exit(accessibility.reduceMotion() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(GnomeAccessibility, ReduceMotionIsAnimationsSwitchedOff)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE)
                                     : nullptr;
    if (!schema) {
        GTEST_SKIP() << "the GNOME desktop schemas are not installed";
    }
    g_settings_schema_unref(schema);
    setenv("GSETTINGS_BACKEND", "memory", 1);  // nothing of the user's is read or written

    GnomeAccessibility accessibility;
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_boolean(settings, "enable-animations", TRUE);
    EXPECT_FALSE(accessibility.reduceMotion());
    g_settings_set_boolean(settings, "enable-animations", FALSE);
    EXPECT_TRUE(accessibility.reduceMotion());
    g_object_unref(settings);
}

}  // namespace
