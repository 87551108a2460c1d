#pragma once
// What the two JSON visitors share in their headers: the document node, which only the module's
// sources see inside (engine headers never include RapidJSON), and the nesting both accept.

// A value of a JSON document.
struct JSONNode;

// Values nested deeper than this are refused by the visitors, with an error, instead of being
// transferred: transfers recurse once per level, so data of a recursive type must not decide how
// deep the stack grows. Real documents nest a few levels.
constexpr int kJSONMaxNestingDepth = 256;
