#pragma once

// Registers the price catalogue's forms under their class names: the
// collections, coefficients, sections, subsections and categories with the
// section search, the parameter kinds and section parameters, the value
// table, the notes, and the estimate templates.
void registerPriceCatalogue();
