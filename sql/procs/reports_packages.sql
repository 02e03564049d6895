/*
 * The one-entry summaries of the entry package generator. Both return one row per account
 * whose amount is not zero, by code: COD internal code, COD2 display code, CUENT the name,
 * IMPORTE the signed amount (debit positive). The year's closing entry is left out: it
 * brings every account back to zero and would leave the summary empty.
 */
set term ^ ;

/* Resumen de sumas: the movement of every account in the period's entries. */
create or alter procedure PASRESUMEN3 (idej integer, d1 date, d2 date)
returns (COD varchar(20), COD2 varchar(30), CUENT varchar(60), IMPORTE numeric(18,2))
as
declare variable idcierre integer;
begin
  idcierre = coalesce((select idcierre from ejerc where id = :idej), 0);
  for select p.cod, sum(iif(p.dh = 'D', p.importe, -p.importe))
        from asientos a join pases p on p.idasi = a.id
        where a.idej = :idej and a.fecha between :d1 and :d2 and a.id <> :idcierre
        group by p.cod
        order by p.cod
        into :cod, :importe
  do begin
    if (importe <> 0) then
    begin
      cod2 = f_codshow(cod);
      cuent = coalesce((select cuenta from cuentas where cod = :cod), '');
      suspend;
    end
  end
end^

/* Resumen de saldos: the balance of every account at the end of the period, counting the
   year's entries from its first day (the opening entry included). */
create or alter procedure PASRESUMEN (idej integer, d1 date, d2 date)
returns (COD varchar(20), COD2 varchar(30), CUENT varchar(60), IMPORTE numeric(18,2))
as
begin
  for select cod, cod2, cuent, importe from PASRESUMEN3(:idej, date '1900-01-01', :d2)
        into :cod, :cod2, :cuent, :importe
  do suspend;
end^

set term ; ^
commit;
