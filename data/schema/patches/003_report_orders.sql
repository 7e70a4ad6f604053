/* Sort orders and conditions of the delivered report titles, so that their system layouts print
   in a sensible order: lists by name or code, summaries by date and number, the catalogue's
   summaries limited to the default folder. A title whose filter-and-order text was changed since
   it was delivered keeps the text it has. */

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Customer|rptdsCustomerList' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Customer Name=CUSTOMERNAME' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 103 AND RPTFILTER = '<*DS*>Customer|rptdsCustomerList' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Item|rptdsItem' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Item Code=ITEMCODE' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsItem|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 105 AND RPTFILTER = '<*DS*>Item|rptdsItem' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Sales Person|rptdsSP' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Sales Person=SALESPERSON' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsSP|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 107 AND RPTFILTER = '<*DS*>Sales Person|rptdsSP' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Supplier|rptdsSupplier' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Supplier Name=SUPPLIERNAME' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsSupplier|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 109 AND RPTFILTER = '<*DS*>Supplier|rptdsSupplier' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Payment Type|rptdsPayType' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Payment Type=PAYTYPE' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsPayType|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 111 AND RPTFILTER = '<*DS*>Payment Type|rptdsPayType' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Process|rptdsProcessList' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Process ID=PROCESSID' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 120 AND RPTFILTER = '<*DS*>Process|rptdsProcessList' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>User|rptdsUserList' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|User ID=USERID' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 122 AND RPTFILTER = '<*DS*>User|rptdsUserList' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Process Template|rptdsTemplateList' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Template No=TEMPLATENO|Sqn=PROCESSSQN' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 210 AND RPTFILTER = '<*DS*>Process Template|rptdsTemplateList' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Item Received Summary|rptdsItemInSumm' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Received Date=RECDATE|Item Code=ITEMCODE' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 1164 AND RPTFILTER = '<*DS*>Item Received Summary|rptdsItemInSumm' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Work Order Transaction|rptdsWOTrans' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|WO No=WORKORDERNO|Sqn=PROCESSSQN|Received On=INDATETIME' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 1300 AND RPTFILTER = '<*DS*>Work Order Transaction|rptdsWOTrans' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Invoice Summary|rptdsInvSumm' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Invoice Date=INVDATE|Invoice No=INVOICENO' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsInvSumm|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 301 AND RPTFILTER = '<*DS*>Invoice Summary|rptdsInvSumm' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Cash Bill Summary|rptdsCashBillSumm' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Bill Date=INVDATE|Bill No=INVOICENO' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsCashBillSumm|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 302 AND RPTFILTER = '<*DS*>Cash Bill Summary|rptdsCashBillSumm' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Sales Summary|rptdsSalesSumm' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Sales Person=SALESPERSON|Document Date=DOCDATE' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsSalesSumm|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 303 AND RPTFILTER = '<*DS*>Sales Summary|rptdsSalesSumm' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Payment Summary|rptdsPaySumm' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Payment Date=PAYDATE|Payment No=PAYNO' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsPaySumm|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 304 AND RPTFILTER = '<*DS*>Payment Summary|rptdsPaySumm' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Final Report Summary|rptdsFinalSumm' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Document Type=DOCTYPE|Document Date=DOCDATE|Document No=DOCNO' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsFinalSumm|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 305 AND RPTFILTER = '<*DS*>Final Report Summary|rptdsFinalSumm' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Item Received Summary|rptdsItemInSumm' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Item Code=ITEMCODE|Received Date=RECDATE' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsItemInSumm|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 306 AND RPTFILTER = '<*DS*>Item Received Summary|rptdsItemInSumm' || ASCII_CHAR(13) || ASCII_CHAR(10);

UPDATE RPTHEADER SET RPTFILTER =
       '<*DS*>Item Issued Summary|rptdsItemOutSumm' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || '<*ORDER*>|Issued Date=ISSUEDATE|Item Code=ITEMCODE' || ASCII_CHAR(13) || ASCII_CHAR(10)
    || 'rptdsItemOutSumm|Folder|KEYFOLDER|=|1|' || ASCII_CHAR(13) || ASCII_CHAR(10)
 WHERE KEYID = 307 AND RPTFILTER = '<*DS*>Item Issued Summary|rptdsItemOutSumm' || ASCII_CHAR(13) || ASCII_CHAR(10);
