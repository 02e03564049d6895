/*
 * Schema version 10: the voucher codes of the tax agency's VAT book files (Libro IVA
 * Digital) that the user sets where our voucher type and letter do not say it alone, per
 * side ('C' purchases, 'V' sales), operation type (0 any), voucher type 1..6 and letter.
 */
create table lidcomprob (
  id       integer not null primary key,
  tip      char(1) default 'C' not null,
  idtipop  integer default 0 not null,
  clase    integer default 0 not null,
  letra    varchar(5) default '' not null,
  codigo   integer default 0 not null
);
create unique index lidcomprob_clave on lidcomprob (tip, idtipop, clase, letra);
create generator glidcomprobid;
commit;
