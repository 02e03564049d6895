/*
 * Schema version 6: the duplicate check of a sales voucher finds the vouchers of one number in
 * one index probe. It looks a sales invoice up by its number alone (any customer), which the
 * (codprov, nro) index cannot serve, so every save walked the year's entries.
 */
create index auxasi_nro on auxasi (nro);
commit;
