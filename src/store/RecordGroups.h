#pragma once

#include <functional>
#include <optional>

class StoreConnection;

// How long a group of records stays open: it commits once it holds this many whole records or
// has been open this long, whichever comes first, and at the end of the run.
// Short enough that the point-of-sale system working on the same store is never held up.
struct GroupLimits
{
    int records = 1000;
    int milliseconds = 250;
};

// The writes of one save or verification, committed in groups of whole records. A record is
// what one staged row writes (a product with its stock, presentation, cost and price rows; a
// client; a created group). While a RecordGroups lives, every change run through a
// StoreStatement on its connection joins the open group. A record is all or nothing: a record
// begins where the previous one ended, and undoRecord() takes back every write it made (a
// statement the store refuses is logged by execCommitted; the saver then undoes its record and
// the rest of the group goes on).
//
//     RecordGroups groups(connection);
//     for (each staged row) {
//         if (groups.stopRequested()) break;
//         ... run the record's statements ...
//         if (all taken)
//             groups.endRecord([&, id = staged.rowId()] { staged.deleteRowById(id); });
//         else
//             groups.undoRecord(); // the row stays staged with its reason
//     }
//     groups.finish();
//
// How a record is undone is the store layer's business (a savepoint at its first write), so
// savers only say where records end and which ones are refused.
//
// Destroyed without finish() (an error ended the run), it rolls the open group back: its
// records are wholly absent from the store and their rows still staged. Groups of one
// connection do not nest: an inner RecordGroups joins the outer one's group. Without limits of
// its own, a RecordGroups takes the connection's (StoreConnection::setGroupLimits).
class RecordGroups
{
public:
    explicit RecordGroups(StoreConnection& connection, std::optional<GroupLimits> limits = {});
    ~RecordGroups();
    RecordGroups(const RecordGroups&) = delete;
    RecordGroups& operator=(const RecordGroups&) = delete;

    // Ends the current record. whenCommitted runs once the group holding the record has
    // committed; a saver removes the record's staged row there.
    void endRecord(std::function<void()> whenCommitted = {});
    // Ends the current record as not saved: every write it made is undone. whenCommitted runs
    // as with endRecord (a saver drops there a row it found stored already). Not counted in
    // StoreConnection::recordsCommitted().
    void undoRecord(std::function<void()> whenCommitted = {});
    // Records written together by one statement (RecordBatch) end one by one between
    // holdCommit() and releaseCommit(): their group commits after the last of them, never
    // between two records the store already holds together. releaseCommit() commits when due.
    void holdCommit();
    void releaseCommit();
    // How many more records the open group takes before it commits by count.
    int recordsLeft() const;
    // Commits the open group.
    void finish();
    // The operator asked to stop (Ctrl+C, SIGTERM, the window closing): end the run at this
    // record boundary with finish().
    bool stopRequested() const;

private:
    StoreConnection& m_connection;
    bool m_finished = false;
};
