/*
 * Report generator: the selectable procedures the purchase, sales and party listings read
 * (query names QC and QV over PCOMPRAS, QP and QCL over PPROV). Users build their listings
 * on these columns by name, so the names and types are a contract. Re-runnable.
 */
set term ^ ;

/* One row per voucher of fiscal year `ej` and side `lado` (1 purchases: types 1, 3, 4;
   2 sales: types 2, 5, 6), in date and entry order. The lines of the voucher's entry are
   spread by concept number (pases.nconcep 1..12) over IDPASn, DHn, CODn, DETn and IMn, with
   the amounts as stored. IDX is the auxasi id; CLAS the kind ("FC", "NC", "ND"), CLAS2 the
   type prefix ("FC", "NCC", ...), CLAS3 the side ("Compras" or "Ventas"); IVA adds concepts 2
   and 3 (the two VAT rates) and OTROS concepts 4 to 10. `modo` is kept for callers that pass it (always 1). */
create or alter procedure PCOMPRAS (ej integer, lado integer, modo integer)
returns (
  ID integer, IDX integer, NUMAS integer, MES integer, CLASE integer, MODCALC integer,
  FECH date, MES2 date,
  TIP varchar(10), NRO varchar(20), TIPNRO varchar(32), DESCRIP varchar(60),
  CODPR varchar(20), PROVE varchar(60), CUIT varchar(15), LOC varchar(30), CP varchar(10),
  PROVINCIA varchar(20), CLAS varchar(2), CLAS2 varchar(10), CLAS3 varchar(10),
  IVA numeric(18,2), PORIB numeric(18,2), PORIVA numeric(18,2), PORIVAN numeric(18,2),
  IDPAS1 integer, IDPAS2 integer, IDPAS3 integer, IDPAS4 integer, IDPAS5 integer, IDPAS6 integer, IDPAS7 integer, IDPAS8 integer, IDPAS9 integer, IDPAS10 integer, IDPAS11 integer, IDPAS12 integer,
  DH1 char(1), DH2 char(1), DH3 char(1), DH4 char(1), DH5 char(1), DH6 char(1), DH7 char(1), DH8 char(1), DH9 char(1), DH10 char(1), DH11 char(1), DH12 char(1),
  COD1 varchar(20), COD2 varchar(20), COD3 varchar(20), COD4 varchar(20), COD5 varchar(20), COD6 varchar(20), COD7 varchar(20), COD8 varchar(20), COD9 varchar(20), COD10 varchar(20), COD11 varchar(20), COD12 varchar(20),
  DET1 varchar(30), DET2 varchar(30), DET3 varchar(30), DET4 varchar(30), DET5 varchar(30), DET6 varchar(30), DET7 varchar(30), DET8 varchar(30), DET9 varchar(30), DET10 varchar(30), DET11 varchar(30), DET12 varchar(30),
  IM1 numeric(18,2), IM2 numeric(18,2), IM3 numeric(18,2), IM4 numeric(18,2), IM5 numeric(18,2), IM6 numeric(18,2), IM7 numeric(18,2), IM8 numeric(18,2), IM9 numeric(18,2), IM10 numeric(18,2), IM11 numeric(18,2), IM12 numeric(18,2),
  OTROS numeric(18,2))
as
declare variable c1 integer;
declare variable c2 integer;
declare variable c3 integer;
begin
  c1 = iif(lado = 2, 2, 1);
  c2 = iif(lado = 2, 5, 3);
  c3 = iif(lado = 2, 6, 4);
  for select a.id, x.id, a.num, x.mes, a.clase, x.calc, a.fecha, x.tipo, x.nro, a.descrip,
             x.codprov, c.cuenta, substring(coalesce(p.doc, '') from 1 for 15), p.loc, p.cp,
             p.provincia, x.porib, x.poriva, x.porivan
        from asientos a
        join auxasi x on x.id = a.idaux
        left join cuentas c on c.cod = x.codprov
        left join auxctas p on p.id = c.idaux
        where a.idej = :ej and a.clase in (:c1, :c2, :c3)
        order by a.fecha, a.num, a.id
        into :ID, :IDX, :NUMAS, :MES, :CLASE, :MODCALC, :FECH, :TIP, :NRO, :DESCRIP,
             :CODPR, :PROVE, :CUIT, :LOC, :CP, :PROVINCIA, :PORIB, :PORIVA, :PORIVAN
  do
  begin
    MES2 = iif(MES > 0, dateadd(MES - 1 month to date '1900-01-01'), null);
    CLAS = case CLASE when 1 then 'FC' when 2 then 'FC' when 3 then 'NC' when 5 then 'NC'
                      else 'ND' end;
    CLAS2 = case CLASE when 1 then 'FC' when 2 then 'FV' when 3 then 'NCC' when 4 then 'NDC'
                       when 5 then 'NCV' else 'NDV' end;
    CLAS3 = iif(lado = 2, 'Ventas', 'Compras');
    TIPNRO = CLAS2 || '. ' || trim(coalesce(TIP, '')) || ' ' ||
             substring(lpad(trim(coalesce(NRO, '')), 12, '0') from 1 for 4) || '-' ||
             substring(lpad(trim(coalesce(NRO, '')), 12, '0') from 5 for 8);
    select
           max(iif(nconcep = 1, id, null)), max(iif(nconcep = 1, dh, null)),
           max(iif(nconcep = 1, cod, null)), max(iif(nconcep = 1, detalle, null)),
           coalesce(sum(iif(nconcep = 1, importe, 0)), 0),
           max(iif(nconcep = 2, id, null)), max(iif(nconcep = 2, dh, null)),
           max(iif(nconcep = 2, cod, null)), max(iif(nconcep = 2, detalle, null)),
           coalesce(sum(iif(nconcep = 2, importe, 0)), 0),
           max(iif(nconcep = 3, id, null)), max(iif(nconcep = 3, dh, null)),
           max(iif(nconcep = 3, cod, null)), max(iif(nconcep = 3, detalle, null)),
           coalesce(sum(iif(nconcep = 3, importe, 0)), 0),
           max(iif(nconcep = 4, id, null)), max(iif(nconcep = 4, dh, null)),
           max(iif(nconcep = 4, cod, null)), max(iif(nconcep = 4, detalle, null)),
           coalesce(sum(iif(nconcep = 4, importe, 0)), 0),
           max(iif(nconcep = 5, id, null)), max(iif(nconcep = 5, dh, null)),
           max(iif(nconcep = 5, cod, null)), max(iif(nconcep = 5, detalle, null)),
           coalesce(sum(iif(nconcep = 5, importe, 0)), 0),
           max(iif(nconcep = 6, id, null)), max(iif(nconcep = 6, dh, null)),
           max(iif(nconcep = 6, cod, null)), max(iif(nconcep = 6, detalle, null)),
           coalesce(sum(iif(nconcep = 6, importe, 0)), 0),
           max(iif(nconcep = 7, id, null)), max(iif(nconcep = 7, dh, null)),
           max(iif(nconcep = 7, cod, null)), max(iif(nconcep = 7, detalle, null)),
           coalesce(sum(iif(nconcep = 7, importe, 0)), 0),
           max(iif(nconcep = 8, id, null)), max(iif(nconcep = 8, dh, null)),
           max(iif(nconcep = 8, cod, null)), max(iif(nconcep = 8, detalle, null)),
           coalesce(sum(iif(nconcep = 8, importe, 0)), 0),
           max(iif(nconcep = 9, id, null)), max(iif(nconcep = 9, dh, null)),
           max(iif(nconcep = 9, cod, null)), max(iif(nconcep = 9, detalle, null)),
           coalesce(sum(iif(nconcep = 9, importe, 0)), 0),
           max(iif(nconcep = 10, id, null)), max(iif(nconcep = 10, dh, null)),
           max(iif(nconcep = 10, cod, null)), max(iif(nconcep = 10, detalle, null)),
           coalesce(sum(iif(nconcep = 10, importe, 0)), 0),
           max(iif(nconcep = 11, id, null)), max(iif(nconcep = 11, dh, null)),
           max(iif(nconcep = 11, cod, null)), max(iif(nconcep = 11, detalle, null)),
           coalesce(sum(iif(nconcep = 11, importe, 0)), 0),
           max(iif(nconcep = 12, id, null)), max(iif(nconcep = 12, dh, null)),
           max(iif(nconcep = 12, cod, null)), max(iif(nconcep = 12, detalle, null)),
           coalesce(sum(iif(nconcep = 12, importe, 0)), 0)
      from pases where idasi = :ID
      into :IDPAS1, :DH1, :COD1, :DET1, :IM1,
           :IDPAS2, :DH2, :COD2, :DET2, :IM2,
           :IDPAS3, :DH3, :COD3, :DET3, :IM3,
           :IDPAS4, :DH4, :COD4, :DET4, :IM4,
           :IDPAS5, :DH5, :COD5, :DET5, :IM5,
           :IDPAS6, :DH6, :COD6, :DET6, :IM6,
           :IDPAS7, :DH7, :COD7, :DET7, :IM7,
           :IDPAS8, :DH8, :COD8, :DET8, :IM8,
           :IDPAS9, :DH9, :COD9, :DET9, :IM9,
           :IDPAS10, :DH10, :COD10, :DET10, :IM10,
           :IDPAS11, :DH11, :COD11, :DET11, :IM11,
           :IDPAS12, :DH12, :COD12, :DET12, :IM12;
    IVA = IM2 + IM3;
    OTROS = IM4 + IM5 + IM6 + IM7 + IM8 + IM9 + IM10;
    suspend;
  end
end^

/* One row per provider (`tipo` 1) or customer (2) account, by name. COD2 is the display
   code; CUENTA2 the name followed by the display code in brackets. */
create or alter procedure PPROV (tipo integer)
returns (
  COD varchar(20), COD2 varchar(30), CUENTA varchar(60), CUENTA2 varchar(80),
  RESPIVA varchar(10), LOC varchar(30), PROVINCIA varchar(20), TDOC varchar(10),
  DOC varchar(20), DOMIC varchar(40), TELEF varchar(30), CPOST varchar(10), IB varchar(15),
  GAN varchar(15), CONTACTO varchar(80), EMAIL varchar(80), WEB varchar(80))
as
  /* The display code (1.2.15) of an internal code, as the report procedures write it. */
  declare function codshow (c varchar(20)) returns varchar(30) as
  declare variable s varchar(30) = '';
  declare variable i integer = 1;
  declare variable n integer;
  begin
    c = trim(c);
    n = char_length(c);
    if (mod(n, 4) <> 0) then return '';
    while (i < n) do
    begin
      if (i > 1) then s = s || '.';
      s = s || cast(cast(substring(c from i for 4) as integer) as varchar(5));
      i = i + 4;
    end
    return s;
    when any do return '';
  end
begin
  for select c.cod, codshow(c.cod), c.cuenta, x.respiva, x.loc, x.provincia, x.tipodoc,
             x.doc, x.dom, x.tel, x.cp, x.ib, x.gan, x.contacto, x.email, x.web
        from cuentas c
        left join auxctas x on x.id = c.idaux
        where c.clase = :tipo
        order by c.cuenta, c.cod
        into :COD, :COD2, :CUENTA, :RESPIVA, :LOC, :PROVINCIA, :TDOC, :DOC, :DOMIC, :TELEF,
             :CPOST, :IB, :GAN, :CONTACTO, :EMAIL, :WEB
  do
  begin
    CUENTA2 = substring(trim(coalesce(CUENTA, '')) || ' [' || COD2 || ']' from 1 for 80);
    suspend;
  end
end^

set term ; ^
