#pragma once

#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <string>
#include <vector>

namespace nolta {

// Where files dropped on the notch go.
class NotchDropTarget : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")

public:
    using AddFiles = std::function<void(const std::vector<std::string>& fileURLs)>;

    explicit NotchDropTarget(AddFiles addFiles, QObject* parent = nullptr);

    // Hands the file URLs among `urls`, in order, to the shelf; returns whether the drop is accepted
    // (at least one file among them).
    Q_INVOKABLE bool drop(const QList<QUrl>& urls);

private:
    AddFiles addFiles_;
};

}  // namespace nolta
