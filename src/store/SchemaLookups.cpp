/*
 * Answers questions about a database's structure from Firebird's system tables: how wide its
 * character columns are and whether a trigger exists. Each function runs its own query on every
 * call and caches nothing. To check many columns, one call of readColumnWidths() gives a map to
 * look them up in, while columnWidth() costs a query per column.
 */
#include "SchemaLookups.h"

#include "StoreConnection.h"
#include "StoreStatement.h"

namespace {

QString widthKey(const QString& tabla, const QString& campo)
{
    // The separator keeps pairs apart: without it, table "AB" with column "C" and table "A" with
    // column "BC" would share one key.
    return tabla + QLatin1Char('\x1f') + campo;
}

// System-table names are CHAR and come padded with blanks.
QString trimmedRight(QString text)
{
    qsizetype end = text.size();
    // Cuts from the right only, so blanks at the start or inside a name survive; a text of blanks
    // alone becomes empty.
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

} // namespace

QHash<QString, int> readColumnWidths(StoreConnection& connection)
{
    // Field types 14 and 37 are CHAR and VARCHAR. As the condition is on FL, a column without a
    // matching RDB$FIELDS row drops out despite the left join.
    StoreStatement select(connection, QStringLiteral(R"(
        select cast(RF.RDB$RELATION_NAME as varchar(100)) as TABLA,
               cast(RF.RDB$FIELD_NAME as varchar(100)) as FIELD_NAME,
               FL.RDB$FIELD_LENGTH as FIELD_LENGTH
          from RDB$RELATION_FIELDS RF
          left join RDB$FIELDS FL on RF.RDB$FIELD_SOURCE = FL.RDB$FIELD_NAME
         where FL.RDB$FIELD_TYPE in (14, 37)
         order by RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION)"));
    select.exec();
    QHash<QString, int> widths;
    while (select.next())
        widths.insert(widthKey(trimmedRight(select.text(0)), trimmedRight(select.text(1))),
                      select.value(2).toInt());
    return widths;
}

int columnWidth(StoreConnection& connection, const QString& tabla, const QString& campo)
{
    StoreStatement select(connection, QStringLiteral(R"(
        select cast(RF.RDB$RELATION_NAME as varchar(100)) as TABLA,
               cast(RF.RDB$FIELD_NAME as varchar(100)) as FIELD_NAME,
               case FL.RDB$FIELD_TYPE when 14 then 'CHAR' when 37 then 'VARCHAR' end as FIELD_TYPE,
               FL.RDB$FIELD_LENGTH as FIELD_LENGTH
          from RDB$RELATION_FIELDS RF
          left join RDB$FIELDS FL on RF.RDB$FIELD_SOURCE = FL.RDB$FIELD_NAME
         where cast(RF.RDB$RELATION_NAME as varchar(100)) = :pTabla
           and cast(RF.RDB$FIELD_NAME as varchar(100)) = :pCampo
           and FL.RDB$FIELD_TYPE in (14, 37)
         order by RF.RDB$FIELD_POSITION)"));
    select.bind(QStringLiteral(":pTabla"), tabla).bind(QStringLiteral(":pCampo"), campo).exec();
    // 0 also answers for a column that exists with another type, such as an INTEGER, because the
    // type filter leaves it no row.
    return select.next() ? select.value(3).toInt() : 0;
}

// An inactive trigger counts as present, since only the name in column 0 decides. The stored name
// is trimmed before the comparison but the argument is not, so asking for "T1 " with a trailing
// blank gives false even where T1 exists.
bool EncuentraTrigger(const QString& cualTrigger, StoreConnection& conexion)
{
    StoreStatement select(conexion, QStringLiteral(R"(
        select cast(T.RDB$TRIGGER_NAME as varchar(100)) as trigger_name,
               cast(T.RDB$RELATION_NAME as varchar(100)) as table_name,
               T.RDB$TRIGGER_SOURCE as trigger_body,
               case T.RDB$TRIGGER_TYPE
                   when 1 then 'BEFORE' when 3 then 'BEFORE' when 5 then 'BEFORE'
                   when 2 then 'AFTER' when 4 then 'AFTER' when 6 then 'AFTER'
               end as trigger_type,
               case T.RDB$TRIGGER_TYPE
                   when 1 then 'INSERT' when 2 then 'INSERT'
                   when 3 then 'UPDATE' when 4 then 'UPDATE'
                   when 5 then 'DELETE' when 6 then 'DELETE'
               end as trigger_event,
               case when T.RDB$TRIGGER_INACTIVE = 1 then 0 else 1 end as trigger_enabled,
               T.RDB$DESCRIPTION as trigger_comment
          from RDB$TRIGGERS T
         where cast(T.RDB$TRIGGER_NAME as varchar(100)) = :NTrigger)"));
    select.bind(QStringLiteral(":NTrigger"), cualTrigger).exec();
    // The engine's comparison ignores trailing blanks; the name itself must match exactly.
    return select.next() && select.text(0).trimmed() == cualTrigger;
}
