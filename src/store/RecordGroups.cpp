#include "RecordGroups.h"

#include "StopRequest.h"
#include "StoreConnection.h"

// Each statement still commits alone; the record boundaries are marked for group commits.
RecordGroups::RecordGroups(StoreConnection& connection, GroupLimits limits)
    : m_connection(connection), m_limits(limits)
{
}

RecordGroups::~RecordGroups() = default;

void RecordGroups::endRecord(std::function<void()> whenCommitted)
{
    if (whenCommitted)
        whenCommitted();
}

void RecordGroups::finish() {}

bool RecordGroups::stopRequested() const
{
    return StopRequest::isRequested();
}
