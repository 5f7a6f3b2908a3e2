#pragma once

#include "StagingTable.h"

// Keeps a staging table from signalling its grid while a loop changes many rows, and lets it
// redraw once however the loop ends.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(StagingTable& table) : m_table(table) { m_table.disableControls(); }
    ~ControlsDisabled() { m_table.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    StagingTable& m_table;
};
