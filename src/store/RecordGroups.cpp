#include "RecordGroups.h"

#include "StopRequest.h"
#include "StoreConnection.h"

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

void RecordGroups::finish()
{
    m_connection.commitGroup();
    m_finished = true;
}

bool RecordGroups::stopRequested() const
{
    return StopRequest::isRequested();
}
