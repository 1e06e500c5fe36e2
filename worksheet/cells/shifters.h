// Shifting the cells of one column or one row of the current document, as
// the Insert and Delete commands and their undo do. Cells move whole.
#pragma once

#include "records.h"

// Deletes rows r1 to r2 of the column: the rows below move up.
void ShiftColumnUp(LONG firstRow, LONG lastRow, LONG column);
// Inserts empty rows r1 to r2 into the column: the rows from r1 move down;
// rows pushed past the last row of the sheet are lost.
void ShiftColumnDown(LONG firstRow, LONG lastRow, LONG column);
// Deletes columns c1 to c2 of the row: the columns to the right move left.
void ShiftRowLeft(LONG firstColumn, LONG lastColumn, LONG row);
// Inserts empty columns c1 to c2 into the row; columns pushed past the last
// column are lost.
void ShiftRowRight(LONG firstColumn, LONG lastColumn, LONG row);
// Deletes columns c1 to c2 over rows r1 to r2: the stretches of the columns
// to the right move left, column by column.
void ShiftColumnsLeft(LONG firstColumn, LONG lastColumn, LONG firstRow, LONG lastRow);
// Inserts empty columns c1 to c2 over rows r1 to r2; the stretches pushed
// past the last column are lost.
void ShiftColumnsRight(LONG firstColumn, LONG lastColumn, LONG firstRow, LONG lastRow);
