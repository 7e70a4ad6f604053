/* Generators and the exceptions the rules of the database raise.
   GLOBALKEY_ID_GEN starts above every key of the delivered rows (report slots go up to 1300,
   the other delivered rows use keys below 1200). */

CREATE GENERATOR GLOBALKEY_ID_GEN;
SET GENERATOR GLOBALKEY_ID_GEN TO 2000;

CREATE GENERATOR CASHBILLNO_GEN;
CREATE GENERATOR INVOICENO_GEN;
CREATE GENERATOR PAYMENTNO_GEN;
CREATE GENERATOR WORKORDERNO_GEN;
CREATE GENERATOR JOBNO_GEN;

/* Every refusal carries its own text (EXCEPTION E_KX 'text'); the name is only a carrier. */
CREATE EXCEPTION E_KX 'The database refused the change.';
