// The texts of a document's cells, each known by a 32-bit reference.
#pragma once

#include <stddef.h>

#include "records.h"

// Copies `length` characters of `text` and a terminator; the reference
// (1 or more), or 0 when memory runs out (the store is then unchanged).
uint32_t TextAdd(TextStore &store, const char *text, size_t length);
// The text of a reference, or null for one that names no text.
const char *TextGet(const TextStore &store, uint32_t ref);
// Frees the text; false for a reference that names no text.
bool TextRemove(TextStore &store, uint32_t ref);
// Frees every text and the slot table.
void TextClear(TextStore &store);
