#pragma once

// The figure for assistive technology: the window surface a run draws on, as a graphic that is
// the last child of its form's accessible object, named and described by the form.

class QAccessibleInterface;

namespace tamrin {

class TForm;

// Every form's accessible object then holds its figure; once per process is enough.
void InstallFormAccessibility();

// A new accessible object for the form's figure, for Qt's registry to own.
QAccessibleInterface* NewFigureAccessible(TForm& form);

}  // namespace tamrin
