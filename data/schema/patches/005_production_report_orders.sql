/* Sort orders and the default-folder condition of the two production summaries of the report
   catalogue, which get their system layouts with the next version. A title whose
   filter-and-order text was changed since it was delivered keeps the text it has. */

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Work Order|rptdsWOHdr' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|WO No=WORKORDERNO' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsWOHdr|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 308 AND RPTFILTER = '<*DS*>Work Order|rptdsWOHdr' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Work Order Transaction|rptdsWOTrans' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|WO No=WORKORDERNO|Sqn=PROCESSSQN|Received On=INDATETIME' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsWOTrans|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 309 AND RPTFILTER = '<*DS*>Work Order Transaction|rptdsWOTrans' || ASCII_CHAR(13) || ASCII_CHAR(10);
