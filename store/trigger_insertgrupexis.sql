/* Keeps the group of the stock rows in step with their group when a group's key changes.
   Stores that have it keep warehouse 0 to themselves, so the import writes no stock row
   there. Kept apart from schema.sql because stores exist with and without it. */

SET TERM ^ ;

CREATE TRIGGER INSERTGRUPEXIS_AU FOR "Grupos" ACTIVE AFTER UPDATE POSITION 10 AS
BEGIN
    IF (NEW."Grupo" IS DISTINCT FROM OLD."Grupo") THEN
        UPDATE "Existencias" e SET e."Grupo" = NEW."Grupo" WHERE e."Grupo" = OLD."Grupo";
END^

SET TERM ; ^
