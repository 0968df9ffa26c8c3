#pragma once

#include <QString>

// A text in the form two texts are compared in when case and accents do not count: "Dvořák",
// "DVORAK" and "dvorak" all fold to "dvorak". Letters are decomposed and their accents dropped,
// then case-folded; the few Latin letters whose stroke is no accent of their own (ł, đ, ø, ħ, ı) and ß
// are spelled out as the plain letters a reader would type. The engine's own collations differ
// between versions and character sets, so the program folds by itself.
QString FoldText(const QString& text);
