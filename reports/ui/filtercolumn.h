#pragma once

namespace kx {

class Dataset;
class FilterPanel;
class GridView;

// Makes panel the popup of the "Filters And Orders" column (field RPTFILTER) of a report
// catalogue view whose rows are those of rows (the titles in dtMainHdr, the layouts in
// dtRptDetail): opening the popup runs the panel's load step on the cell's row, closing it runs
// the store step, and the panel's OK and Cancel close the popup. Doing it again on the same view
// changes nothing; a view without the column, or none at all, is left alone.
void attachFilterPanel(FilterPanel *panel, GridView *view, Dataset *rows);

} // namespace kx
