/*
 * Turns the URLs dropped in QML into strings, lets NotchDrop pick the files among them and passes
 * those to the injected callback.
 */
#include "Notch/NotchDropTarget.h"

#include "Notch/NotchDrop.h"

namespace nolta {

NotchDropTarget::NotchDropTarget(AddFiles addFiles, QObject* parent) : QObject(parent), addFiles_(std::move(addFiles))
{
}

bool NotchDropTarget::drop(const QList<QUrl>& urls)
{
    std::vector<std::string> dropped;
    dropped.reserve(urls.size());
    for (const QUrl& url : urls) {
        dropped.push_back(url.toString(QUrl::FullyEncoded).toStdString());
    }
    const auto files = NotchDrop::fileURLs(dropped);
    if (files.empty()) {
        return false;
    }
    // Calling an empty std::function would throw std::bad_function_call.
    if (addFiles_) {
        addFiles_(files);
    }
    return true;
}

}  // namespace nolta
