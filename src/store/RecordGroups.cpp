/*
 * Passes the record boundaries a saver announces on to the connection, which holds the open group,
 * its limits and its count.
 */
#include "RecordGroups.h"

#include "StopRequest.h"
#include "StoreConnection.h"

#include <algorithm>

RecordGroups::RecordGroups(StoreConnection& connection, std::optional<GroupLimits> limits)
    : m_connection(connection)
{
    m_connection.enterGroup(limits ? *limits : connection.groupLimits());
}

RecordGroups::~RecordGroups()
{
    m_connection.leaveGroup(m_finished);
}

void RecordGroups::endRecord(std::function<void()> whenCommitted)
{
    m_connection.endRecord(std::move(whenCommitted));
}

void RecordGroups::undoRecord(std::function<void()> whenCommitted)
{
    m_connection.undoRecord(std::move(whenCommitted));
}

void RecordGroups::holdCommit()
{
    m_connection.m_commitHeld = true;
}

void RecordGroups::releaseCommit()
{
    if (!m_connection.m_commitHeld)
        return;
    m_connection.m_commitHeld = false;
    m_connection.commitIfDue();
}

int RecordGroups::recordsLeft() const
{
    // A limit below 1 counts as 1, and the answer never drops below 1: limit 1000 with 990 records
    // held gives 10, with 1003 held still 1.
    return std::max(1, std::max(1, m_connection.m_limits.records) - m_connection.m_groupRecords);
}

void RecordGroups::finish()
{
    m_connection.commitGroup();
    // Set only after commitGroup() returns, so when it throws the destructor still hands false to
    // leaveGroup().
    m_finished = true;
}

bool RecordGroups::stopRequested() const
{
    return StopRequest::isRequested();
}
