#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace warmex {

/// The accessibility factory of the receive buffer's text box, for QAccessible::installFactory:
/// the interface of a PufferAnsicht, nullptr for every other class.
QAccessibleInterface* pufferZugangFuer(const QString& klasse, QObject* objekt);

}  // namespace warmex
