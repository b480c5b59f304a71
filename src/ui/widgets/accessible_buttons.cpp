// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/accessible_buttons.h"

#include "ui/files/provenance_inspector.h"
#include "ui/widgets/plain_button.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace tarnwick {

namespace {

// The accessible face of the window's drawn buttons: it reports a checkable button's check state
// and offers a press action that clicks the button instead of toggling it.
class PressableAccessible : public QAccessibleWidget {
public:
    PressableAccessible(QAbstractButton* button, QAccessible::Role role) : QAccessibleWidget(button, role) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QAccessible::Role role() const override {
        const QAccessible::Role given = QAccessibleWidget::role();
        // Only a checkable button created with the Button role changes role; links and uncheckable
        // buttons keep the role they were built with.
        if (given != QAccessible::Button || !button()->isCheckable()) return given;
        // One checked row among its group marks the shown section, the way radio buttons do.
        return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = button()->accessibleName();
            // Falls back to the visible title, so a titled button needs no separate accessible
            // name.
            return name.isEmpty() ? button()->text() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (button()->isCheckable()) {
            state.checkable = true;
            state.checked = button()->isChecked();
        }
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override {
        QStringList names;
        // A disabled button lists no press action, so assistive tools are not offered one that
        // would do nothing.
        if (button()->isEnabled()) names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // A click, not a toggle: a checked section row chooses its section again, which also empties
        // the selection, exactly as the mouse does.
        if (button()->isEnabled()) button()->click();
    }
};

// Objects of any other class get null, which leaves them to other installed factories or to Qt's
// stock interfaces.
QAccessibleInterface* buttonFactory(const QString&, QObject* object) {
    if (auto* button = qobject_cast<PlainButton*>(object))
        return new PressableAccessible(button, QAccessible::Button);
    if (auto* link = qobject_cast<SourceLink*>(object))
        return new PressableAccessible(link, QAccessible::Link);
    return nullptr;
}

}  // namespace

void installButtonAccessibility() {
    // The static's initialiser runs once however many buttons are built, so the factory is
    // registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(buttonFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace tarnwick
