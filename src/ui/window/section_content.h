// SPDX-License-Identifier: GPL-3.0-or-later
// What the main area shows below the hero band for the current section.
#pragma once

class QWidget;

namespace tarnwick {

class Prompter;
class ViewState;
class Workspace;

// The content for the section the workspace shows, following it as it changes.
QWidget* makeSectionContent(Workspace& w, ViewState& view, Prompter& prompter, QWidget* parent);

}  // namespace tarnwick
