/*
 * Presents a form to assistive technology as a window whose children are its controls and, after
 * them, one graphic for the drawn figure. Qt asks the installed factory for an object's interface,
 * and a TForm gets one that extends the standard widget interface by that extra child. The child
 * comes from the form, which creates and registers it on first request and hands back the same
 * object afterwards. Its name, description and geometry are read from the form at each query, so
 * nothing here has to be kept in step.
 */
#include "figure_accessible.h"

#include "form.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace tamrin {

namespace {

class FigureAccessible : public QAccessibleInterface {
public:
    explicit FigureAccessible(TForm& form) : form_(&form) {}

    bool isValid() const override { return !form_.isNull(); }
    // The figure has no QObject of its own, so the form finds and deletes this interface by its
    // registered id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return form_ ? form_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return form_ ? QAccessible::queryAccessibleInterface(form_.data()) : nullptr;
    }
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    QString text(QAccessible::Text which) const override {
        if (!form_)
            return {};
        if (which == QAccessible::Name)
            return form_->FigureName();
        if (which == QAccessible::Description)
            return form_->FigureDescription();
        return {};
    }
    void setText(QAccessible::Text /*which*/, const QString& /*text*/) override {}

    // The client area, on the screen.
    QRect rect() const override {
        return form_ ? QRect(form_->mapToGlobal(QPoint(0, 0)), form_->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !form_ || !form_->isVisible();
        return state;
    }

private:
    // Becomes null when the form is destroyed, which turns isValid() false and makes the queries
    // above return empty results.
    QPointer<TForm> form_;
};

// The form's own accessible object, its child controls followed by the figure.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(TForm& form) : QAccessibleWidget(&form, QAccessible::Window) {}

    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override {
        // With two controls the base count is 2: indices 0 and 1 are the controls, 2 is the
        // figure, and childCount() gives 3.
        if (index == QAccessibleWidget::childCount())
            return Form().FigureAccessible();
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child && child == Form().FigureAccessible())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Controls go first because the figure's rectangle is the whole client area and would
        // cover them.
        if (QAccessibleInterface* control = QAccessibleWidget::childAt(x, y))
            return control;
        QAccessibleInterface* figure = Form().FigureAccessible();
        return figure->rect().contains(x, y) ? figure : nullptr;
    }

private:
    TForm& Form() const { return *static_cast<TForm*>(widget()); }
};

QAccessibleInterface* FormAccessibleFactory(const QString& className, QObject* object) {
    // The cast decides, not className, so classes derived from TForm are matched too.
    if (auto* form = qobject_cast<TForm*>(object))
        return new FormAccessible(*form);
    // A plain frame holds controls (the explanation's panel): a panel, not a window's frame,
    // which is what Qt's own role for it would tell a screen reader.
    if (className == QStringLiteral("QFrame") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

}  // namespace

void InstallFormAccessibility() {
    // Each TForm constructor calls this, but the initialiser runs only the first time.
    static const bool installed = [] {
        QAccessible::installFactory(FormAccessibleFactory);
        return true;
    }();
    (void)installed;
}

QAccessibleInterface* NewFigureAccessible(TForm& form) {
    return new FigureAccessible(form);
}

}  // namespace tamrin
