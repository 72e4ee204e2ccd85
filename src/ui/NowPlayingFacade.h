#pragma once

#include "Music/NowPlaying.h"
#include "ui/ArtworkImageProvider.h"
#include "ui/ModelObservation.h"

#include <QColor>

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
    Q_PROPERTY(QString artwork READ artwork NOTIFY artworkChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged)

public:
    explicit NowPlayingFacade(std::shared_ptr<NowPlaying> nowPlaying, QObject* parent = nullptr);

    QString title() const { return title_; }
    bool isPlaying() const { return isPlaying_; }
    QString artwork() const { return artwork_; }  // the cover's image source; "" for none
    QColor accent() const { return accent_; }

signals:
    void titleChanged();
    void isPlayingChanged();
    void artworkChanged();
    void accentChanged();

private:
    using F = NowPlayingFacade;
    std::shared_ptr<NowPlaying> nowPlaying_;
    ModelMirror mirror_{this};
    Mirrored<QString> title_ = mirror_.of(&F::titleChanged, [this] { return QString::fromStdString(nowPlaying_->title()); });
    Mirrored<bool> isPlaying_ = mirror_.of(&F::isPlayingChanged, [this] { return nowPlaying_->isPlaying(); });
    Mirrored<QString> artwork_ = mirror_.of(&F::artworkChanged, [this] { return ArtworkImageProvider::sourceOf(nowPlaying_->artwork()); });
    Mirrored<QColor> accent_ = mirror_.of(&F::accentChanged, [this] { const Color c = nowPlaying_->accent(); return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.opacity)); });
};

}  // namespace nolta
