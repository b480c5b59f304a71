// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/update/commerce.h"

#include "ui/build_settings.h"
#include "ui/prompter.h"
#include "ui/update/update_checker.h"

namespace tarnwick {

namespace {

std::optional<UpdateChannel> builtInChannel() {
    std::optional<UpdateChannel> channel =
        updateChannel(buildSettings().updateFeedUrl, buildSettings().updatePublicKey);
    if (channel) channel->releaseSerial = buildSettings().updateSerial;
    return channel;
}

}  // namespace

Commerce::Commerce(Prompter* prompter, QObject* parent) : Commerce(builtInChannel(), prompter, parent) {}

Commerce::Commerce(std::optional<UpdateChannel> channel, Prompter* prompter, QObject* parent)
    : QObject(parent) {
    if (!channel) return;
    if (!prompter) {
        ownPrompter_ = std::make_unique<MessageBoxPrompter>();
        prompter = ownPrompter_.get();
    }
    controller_ = new UpdateChecker(std::move(*channel), buildSettings().shortVersion, *prompter, this);
    // Both live on the main thread, so the checker's changes arrive here directly, in order.
    connect(controller_, &UpdateChecker::canCheckChanged, this, &Commerce::setCanCheck);
    setCanCheck(controller_->canCheck());
}

Commerce::~Commerce() {
    // The checker uses the prompter until it goes; it goes first.
    delete controller_;
}

void Commerce::checkForUpdates() {
    if (controller_) controller_->checkForUpdates();
}

void Commerce::setCanCheck(bool value) {
    if (canCheck_ == value) return;
    canCheck_ = value;
    emit canCheckChanged(value);
}

}  // namespace tarnwick
