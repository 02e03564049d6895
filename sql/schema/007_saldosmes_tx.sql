/*
 * Schema version 7: the per-month sums get one row per (year, account, month) a transaction
 * touched, written when it commits, instead of one row per line written; and renumbering
 * gets a list of its own (reenum_tx, see pReenum).
 *
 * A year of a million lines loaded by plain inserts (any import, or another program) left a
 * million delta rows in saldosmes, and the first trial balance or accounts list had to fold
 * them all. Now the trigger on pases adds each line's amounts into saldosmes_tx, a table
 * private to the transaction (global temporary, emptied at commit or rollback), and the
 * database trigger saldosmes_commit moves its rows into saldosmes when the transaction commits
 * (commit retaining included). Nothing else changes for saldosmes: rows are still only ever
 * inserted by writers, so two operators saving on the same account never wait for each other,
 * and the sums of a month still equal the sums of its lines for every committed state:
 *  - a rolled-back transaction or statement takes its saldosmes_tx rows with it, as it takes
 *    its lines;
 *  - readers of the sums in the writing transaction itself add saldosmes_tx to saldosmes
 *    (pSumCta, pBrSums, pMayorF, pSumLineas, pCompactSaldosMes).
 * Amounts that cancel out inside the transaction (an entry saved again with the same lines)
 * write nothing.
 */

create global temporary table saldosmes_tx (
  idej   integer default 0 not null,
  cod    varchar(20) default '' not null,
  mes    integer default 0 not null,
  debe   numeric(18,2) default 0 not null,
  haber  numeric(18,2) default 0 not null
) on commit delete rows;
create unique index saldosmes_tx_clave on saldosmes_tx (idej, cod, mes);

/* pReenum's scratch list of the entries whose place in the year it has to find again. */
create global temporary table reenum_tx (
  idasi  integer not null
) on commit delete rows;
create unique index reenum_tx_idasi on reenum_tx (idasi);
commit;

set term ^ ;

create or alter trigger pases_saldosmes for pases active after insert or update or delete position 10 as
declare variable m integer;
declare variable d numeric(18,2);
declare variable h numeric(18,2);
begin
  if (updating) then
    if (new.idej = old.idej and new.cod = old.cod and new.dh = old.dh
        and new.importe = old.importe
        and coalesce(new.fecha, date '1899-12-30') = coalesce(old.fecha, date '1899-12-30')) then
      exit;
  if (updating or deleting) then
  begin
    m = coalesce(extract(year from old.fecha) * 12 + extract(month from old.fecha) - 22800, 0);
    d = iif(old.dh = 'D', -old.importe, 0);
    h = iif(old.dh = 'D', 0, -old.importe);
    update saldosmes_tx set debe = debe + :d, haber = haber + :h
      where idej = old.idej and cod = old.cod and mes = :m;
    if (row_count = 0) then
      insert into saldosmes_tx (idej, cod, mes, debe, haber) values (old.idej, old.cod, :m, :d, :h);
  end
  if (inserting or updating) then
  begin
    m = coalesce(extract(year from new.fecha) * 12 + extract(month from new.fecha) - 22800, 0);
    d = iif(new.dh = 'D', new.importe, 0);
    h = iif(new.dh = 'D', 0, new.importe);
    update saldosmes_tx set debe = debe + :d, haber = haber + :h
      where idej = new.idej and cod = new.cod and mes = :m;
    if (row_count = 0) then
      insert into saldosmes_tx (idej, cod, mes, debe, haber) values (new.idej, new.cod, :m, :d, :h);
  end
end^

/* The rows are deleted as well as moved: a commit retaining keeps them otherwise, and the
   next commit would move them again. */
create or alter trigger saldosmes_commit active on transaction commit position 0 as
begin
  if (exists (select 1 from saldosmes_tx)) then
  begin
    insert into saldosmes (idej, cod, mes, debe, haber)
      select idej, cod, mes, debe, haber from saldosmes_tx where debe <> 0 or haber <> 0;
    delete from saldosmes_tx;
  end
end^

set term ; ^
commit;
