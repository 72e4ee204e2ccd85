#pragma once

#include <QObject>

#include <functional>
#include <initializer_list>

namespace nolta {

// Calls `onChange` whenever one of the named properties of `object` notifies a change. Properties the
// object does not have, or that do not notify, are skipped.
class PropertyWatcher final : public QObject {
    Q_OBJECT
public:
    PropertyWatcher(QObject* object, std::initializer_list<const char*> properties, std::function<void()> onChange,
                    QObject* parent = nullptr);

    int watchedCount() const { return watched_; }

private Q_SLOTS:
    void changed();

private:
    std::function<void()> onChange_;
    int watched_ = 0;
};

}  // namespace nolta
