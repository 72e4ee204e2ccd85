#pragma once

#include "Music/NowPlaying.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nolta {

// NowPlaying as QML sees it.
class NowPlayingFacade : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given to the views by Nolta")
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)

public:
    explicit NowPlayingFacade(std::shared_ptr<NowPlaying> nowPlaying, QObject* parent = nullptr);

    QString title() const { return current_.title; }
    bool isPlaying() const { return current_.isPlaying; }

signals:
    void titleChanged();
    void isPlayingChanged();

private:
    std::shared_ptr<NowPlaying> nowPlaying_;
    struct Snapshot {
        QString title;
        bool isPlaying = false;
    };
    Snapshot current_;
    Snapshot previous_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace nolta
