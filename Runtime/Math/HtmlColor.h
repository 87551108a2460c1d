#pragma once
// Parsing of HTML colour strings: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hexadecimal digits of
// either case) and 23 colour names compared without regard to ASCII case.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"

const int kHTMLColorCount = 23;
// The names, and index for index their colours.
extern const char* const kFormattingHTMLColorStrings[kHTMLColorCount];
extern const ColorRGBA32 kFormattingHTMLColorValues[kHTMLColorCount];

// out is opaque white first and stays so when the text is not a colour (false); nothing is logged.
// Without an alpha digit pair the alpha is 255.
bool TryParseHtmlColor(const core::string& text, ColorRGBA32& out);
