#pragma once

#include "Music/NowPlaying.h"
#include "ui/ModelObservation.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nolta {

// NowPlaying as QML sees it. Getters return the mirrored values.
class NowPlayingFacade : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)

public:
    explicit NowPlayingFacade(std::shared_ptr<NowPlaying> nowPlaying, QObject* parent = nullptr);

    QString title() const { return title_; }
    bool isPlaying() const { return isPlaying_; }

signals:
    void titleChanged();
    void isPlayingChanged();

private:
    using F = NowPlayingFacade;
    std::shared_ptr<NowPlaying> nowPlaying_;
    ModelMirror mirror_{this};
    Mirrored<QString> title_ = mirror_.of(&F::titleChanged, [this] { return QString::fromStdString(nowPlaying_->title()); });
    Mirrored<bool> isPlaying_ = mirror_.of(&F::isPlayingChanged, [this] { return nowPlaying_->isPlaying(); });
};

}  // namespace nolta
