/*
 * Connects the notify signals of properties given by name to one slot, which runs the callback.
 * With a null object nothing is connected and the count stays 0.
 */
#include "platform/linux/qt/PropertyWatcher.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace nolta {

PropertyWatcher::PropertyWatcher(QObject* object, std::initializer_list<const char*> properties,
                                 std::function<void()> onChange, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange))
{
    if (!object) {
        return;
    }
    // The notify signals are known only at run time, so the slot is looked up as a meta-method
    // too.
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("changed()"));
    const QMetaObject* meta = object->metaObject();
    for (const char* name : properties) {
        const int index = meta->indexOfProperty(name);
        if (index < 0) {
            continue;
        }
        const QMetaProperty property = meta->property(index);
        // Properties that share a notify signal each get a connection, so one emission then runs
        // the callback once for each.
        if (property.hasNotifySignal() && connect(object, property.notifySignal(), this, slot)) {
            ++watched_;
        }
    }
}

void PropertyWatcher::changed()
{
    if (onChange_) {
        onChange_();
    }
}

}  // namespace nolta
