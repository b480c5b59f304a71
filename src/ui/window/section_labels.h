// SPDX-License-Identifier: GPL-3.0-or-later
// What the window calls each section and which symbol stands for it: the sidebar, the hero band and
// the empty states share this one table.
#pragma once

#include "workspace/section.h"

#include <QString>

namespace tarnwick {

// "Inbox", "Duplicates", "Installers", "Rules", "Activity".
QString sectionTitle(Section section);
// The named symbol (see symbols.h).
QString sectionSymbol(Section section);

}  // namespace tarnwick
