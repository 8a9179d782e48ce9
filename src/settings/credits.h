#pragma once

#include <QString>

// What has to travel with the program: its licence, and the credit line that
// the terms of use of the prefecture boundaries (the government's National
// Land Numerical Information) ask for wherever the data is used, with a note
// that it was processed. The README and the Debian copyright file carry the
// same lines.

// "MIT License"
QString licence_name();
// The whole licence text with its copyright notice, from the LICENSE file
// compiled into the program.
QString licence_text();

// The credit line in the form the terms of use give (Japanese).
QString map_credit_ja();
// The same in English, with what was done to the data.
QString map_credit_en();

// A credit line as rich text: escaped, with a line break before the address
// in full-width brackets (the Japanese line is too long for a narrow window,
// and a break inside the address would tear it), and the address a link when
// `linked`.
QString credit_html(const QString &line, bool linked);
