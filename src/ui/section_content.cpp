/*
 * Builds a centred placeholder for the current section: a large accent-coloured symbol above a
 * headline title, both taken from the workspace's section. The same lambda fills both at build
 * time and again on each sectionChanged. Because the connection uses the area as its context, it
 * ends when the area is destroyed, so the lambda's captured icon and title pointers are not used
 * after they are gone.
 */
#include "ui/section_content.h"

#include "ui/palette.h"
#include "ui/section_labels.h"
#include "ui/symbol_label.h"
#include "ui/text_style.h"
#include "workspace/workspace.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarnwick {

QWidget* makeSectionContent(Workspace& w, ViewState&, Prompter&, QWidget* parent) {
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("sectionContent"));
    auto* layout = new QVBoxLayout(area);
    layout->setSpacing(Palette::emptyStateSpacing);
    layout->addStretch();
    auto* icon =
        new SymbolView(sectionSymbol(w.section()), Palette::accent(), Palette::largeTitleTextSize, area);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(area);
    title->setFont(styledFont(TextStyle::headline));
    setTextColor(title, Palette::ink());
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addStretch();
    const auto show = [&w, icon, title] {
        icon->setSymbol(sectionSymbol(w.section()));
        title->setText(sectionTitle(w.section()));
    };
    QObject::connect(&w, &Workspace::sectionChanged, area, show);
    show();
    return area;
}

}  // namespace tarnwick
