// Column names.

#include "format/utils.h"

#include <ctype.h>

void ColumnToLetters(char *buffer, LONG column) {
  int n = 0;
  if (column >= 0 && column < WKS_COLUMNS) {
    if (column >= 26) buffer[n++] = static_cast<char>('A' - 1 + column / 26);
    buffer[n++] = static_cast<char>('A' + column % 26);
  }
  buffer[n] = '\0';
}

int LettersToColumn(const char *text, LONG *column) {
  if (text == nullptr || !isalpha(static_cast<unsigned char>(text[0]))) return 0;
  LONG first = toupper(static_cast<unsigned char>(text[0])) - 'A';
  LONG result;
  if (isalpha(static_cast<unsigned char>(text[1]))) {
    if (isalpha(static_cast<unsigned char>(text[2]))) return 0;
    result = first * 26 + (toupper(static_cast<unsigned char>(text[1])) - 'A') + 26;
    if (result >= WKS_COLUMNS) return 0;
  } else {
    if (text[1] != '\0') return 0;
    result = first;
  }
  if (column) *column = result;
  return 1;
}
