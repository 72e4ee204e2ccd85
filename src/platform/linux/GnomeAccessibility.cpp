#include "platform/linux/GnomeAccessibility.h"

#include <gio/gio.h>

namespace nolta {

namespace {

constexpr const char* schemaId = "org.gnome.desktop.interface";
constexpr const char* animationsKey = "enable-animations";

}  // namespace

GnomeAccessibility::GnomeAccessibility()
{
    // GSettings aborts the process for a schema or key it does not know, so both are looked up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) {
        return;
    }
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema) {
        return;
    }
    if (g_settings_schema_has_key(schema, animationsKey)) {
        settings_ = g_settings_new_full(schema, nullptr, nullptr);
    }
    g_settings_schema_unref(schema);
}

GnomeAccessibility::~GnomeAccessibility()
{
    if (settings_) {
        g_object_unref(settings_);
    }
}

bool GnomeAccessibility::reduceMotion() const
{
    return settings_ && !g_settings_get_boolean(settings_, animationsKey);
}

}  // namespace nolta
