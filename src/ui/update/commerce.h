// SPDX-License-Identifier: GPL-3.0-or-later
// The app's software-update state, shared by every view: whether the build has an update channel (and
// so an update checker, the "controller"), and whether a check can start now.
#pragma once

#include "ui/update/update_channel.h"

#include <QObject>

#include <memory>
#include <optional>

namespace tarnwick {

class Prompter;
class UpdateChecker;

class Commerce : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
public:
    // The build's own channel (decided once, from the build settings); dialogs through `prompter`,
    // or the real message boxes when none is given. Reads no network until a check is asked for.
    explicit Commerce(Prompter* prompter = nullptr, QObject* parent = nullptr);
    // The same with a channel decided by the caller (tests).
    Commerce(std::optional<UpdateChannel> channel, Prompter* prompter, QObject* parent = nullptr);
    ~Commerce() override;
    Commerce(const Commerce&) = delete;
    Commerce& operator=(const Commerce&) = delete;

    bool hasController() const { return controller_ != nullptr; }
    // The update checker; null when the build has no channel.
    UpdateChecker* controller() const { return controller_; }
    // Mirrors the checker: true when one exists and no check is running.
    bool canCheck() const { return canCheck_; }

    // Asks the checker to check now; does nothing without one (callers open the settings instead).
    void checkForUpdates();

signals:
    void canCheckChanged(bool canCheck);

private:
    void setCanCheck(bool value);

    std::unique_ptr<Prompter> ownPrompter_;
    UpdateChecker* controller_ = nullptr;
    bool canCheck_ = false;
};

}  // namespace tarnwick
