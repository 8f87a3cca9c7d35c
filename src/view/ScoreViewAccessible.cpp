/*
 * Gives score views a Qt accessibility interface with the Document role through a factory
 * registered with QAccessible.
 */
#include "view/ScoreViewAccessible.h"

#include "view/CMelontaView.h"

#include <QAccessibleWidget>

namespace melonta {

namespace {

class ScoreViewAccessible final : public QAccessibleWidget {
public:
    explicit ScoreViewAccessible(QWidget *view)
        : QAccessibleWidget(view, QAccessible::Document)
    {
    }
};

QAccessibleInterface *scoreViewFactory(const QString &className, QObject *object)
{
    // The class name must equal CMelontaView's exactly, so subclasses are not matched. Any other
    // object gets nullptr, and Qt then asks its other factories.
    if (className == QLatin1String(CMelontaView::staticMetaObject.className()) && object && object->isWidgetType())
        return new ScoreViewAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void installScoreViewAccessibility()
{
    // A function-local static runs its initialiser once, so repeated calls register the factory
    // only once.
    static const bool installed = [] {
        QAccessible::installFactory(scoreViewFactory);
        return true;
    }();
    (void)installed;
}

} // namespace melonta
