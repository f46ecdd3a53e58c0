#pragma once
// An option check box whose box is filled with a colour of its own when it is on (the tab's
// option colour), with a white check mark.
class QCheckBox;
class QColor;
class QString;
class QWidget;

namespace arbenta::gui {

QCheckBox* criar_caixa_marcacao(const QString& texto, const QColor& cor, QWidget* pai);

}  // namespace arbenta::gui
